#!/usr/bin/env bash
# Makes a private CA and a server certificate for 127.0.0.1 / localhost signed by it, for the
# stand-in server's TLS mode: OUT_DIR/ca.pem (what a client trusts), OUT_DIR/server.pem and
# OUT_DIR/server.key (what the server presents). Kept out of git; made again when missing.
set -euo pipefail
out=${1:?usage: make-test-cert.sh OUT_DIR}
mkdir -p "$out"
cd "$out"
[ -s ca.pem ] && [ -s server.pem ] && [ -s server.key ] && exit 0
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=VELUNTA stand-in CA" \
  -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -sha256 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
chmod 600 ca.key server.key
