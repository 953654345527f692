#!/bin/sh
# Makes the update-signing key pair of the test build in the given build folder:
#   updater-test.key    Ed25519 private key (PEM), for the tests that sign updates
#   updater-test.keyid  the 8-byte key id, 16 hex digits (as the key file's comment shows it)
#   updater-test.pub    the public key as the updater takes it: base64 of a minisign
#                       public-key file ("untrusted comment: ..." line and key line)
# An existing pair is kept, so reconfiguring does not change the test build's key.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
[ -s updater-test.pub ] && [ -s updater-test.key ] && exit 0
umask 077
openssl genpkey -algorithm ed25519 -out updater-test.key 2>/dev/null
openssl pkey -in updater-test.key -pubout -outform DER -out updater-test.der
head -c 8 /dev/urandom > updater-test.id
# minisign key line: "Ed", the key id (little-endian bytes), the 32-byte public key.
{ printf 'Ed'; cat updater-test.id; tail -c 32 updater-test.der; } > updater-test.blob
keyid=$(od -An -tx8 -v updater-test.id | tr -d ' \n' | tr a-f A-F)
printf '%s' "$keyid" > updater-test.keyid
printf 'untrusted comment: minisign public key: %s\n%s\n' "$keyid" "$(base64 -w0 updater-test.blob)" |
  base64 -w0 > updater-test.pub
rm -f updater-test.der updater-test.id updater-test.blob
