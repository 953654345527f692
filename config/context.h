#pragma once
// Building the application context from the values compiled into the program.

#include <memory>
#include <stdexcept>
#include <string>

#include "config/application_context.h"

namespace sv::config {

// A compiled-in value that does not parse: the context cannot be built and start-up stops.
class ContextBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The texts that the build parses; fixed at build time.
struct CompiledSettings {
  std::string productName;
  std::string version;
  std::string identifier;
  std::string devUrl;
  std::string updateEndpoint;
  std::string updaterPubkey;
};

// This build's settings.
const CompiledSettings& compiledSettings();

// The three windows, "main", "settings", "answer", in the order the shell creates them.
std::vector<WindowDefinition> windowDefinitions(const std::string& productName);

// The context from the given settings; throws ContextBuildError on a text that does not parse.
ApplicationContext buildContext(const CompiledSettings& settings, std::shared_ptr<const EmbeddedPages> pages);

// The context of this build.
ApplicationContext build_generated_context(std::shared_ptr<const EmbeddedPages> pages);

// The body of the context thread: builds the context and hands it back unchanged.
ApplicationContext generated_context_closure(std::shared_ptr<const EmbeddedPages> pages);

}  // namespace sv::config
