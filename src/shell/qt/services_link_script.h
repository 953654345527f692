#pragma once
// The URL opener's link handler, put into every page of the program's own origin. A click that no
// page handler cancelled, with the primary button and neither Alt nor Meta held, on a link with
// an address whose target is "_blank" or that is clicked with Ctrl or Shift held, goes to the
// opener when its scheme is http, https, mailto or tel; every other click is left to the page.
//
// The page's bridge connects through window.QWebChannel; the handler wraps that constructor to
// share the page's connection, and calls the opener with negative call ids, which the page's own
// bridge code never uses and ignores.

namespace sv::shell::qt {

inline constexpr char kLinkHandlerScript[] = R"js((function () {
  'use strict';
  if (location.protocol !== 'sottovox:' || location.host !== 'localhost' || window.top !== window) return;
  var bridge = null;
  var waiting = [];
  var nextId = -1;
  var schemes = { 'http:': true, 'https:': true, 'mailto:': true, 'tel:': true };

  function open(address) {
    if (!bridge) {
      waiting.push(address);
      return;
    }
    bridge.invoke(nextId--, 'plugin:opener|open_url', JSON.stringify({ url: address }));
  }

  function wrap(Channel) {
    if (typeof Channel !== 'function' || Channel.__svLinks) return Channel;
    var Wrapped = function (transport, ready) {
      return new Channel(transport, function (channel) {
        var obj = channel && channel.objects ? channel.objects.bridge : null;
        if (obj && !bridge && typeof obj.invoke === 'function') {
          bridge = obj;
          obj.answered.connect(function (id, ok, text) {
            if (id < 0 && !ok) console.warn('The link could not be opened:', text);
          });
          waiting.splice(0).forEach(open);
        }
        if (ready) ready(channel);
      });
    };
    Wrapped.prototype = Channel.prototype;
    Wrapped.__svLinks = true;
    return Wrapped;
  }

  if (typeof window.QWebChannel === 'function') {
    window.QWebChannel = wrap(window.QWebChannel);
  } else {
    var held;
    Object.defineProperty(window, 'QWebChannel', {
      configurable: true,
      enumerable: true,
      get: function () { return held; },
      set: function (value) { held = wrap(value); }
    });
  }

  function linkOf(event) {
    var path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && typeof node.tagName === 'string' && node.tagName.toUpperCase() === 'A' &&
          typeof node.href === 'string' && node.href !== '') return node;
    }
    return null;
  }

  // On the window, after the page's own handlers: a click they cancelled stays theirs.
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    var link = linkOf(event);
    if (!link) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var scheme;
    try {
      scheme = new URL(link.href).protocol;
    } catch (e) {
      return;
    }
    if (!schemes[scheme]) return;
    event.preventDefault();
    open(link.href);
  });
})();
)js";

}  // namespace sv::shell::qt
