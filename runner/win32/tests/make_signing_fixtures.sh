#!/bin/sh
# make_signing_fixtures.sh PROGRAM OUT-DIR: a throwaway code-signing certificate (signer.crt, its DER
# form and its SHA-1 thumbprint) and PROGRAM signed with it (signed.exe).
set -eu
program=$1
out=$2
mkdir -p "$out"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Lumaroq test signer" \
    -addext keyUsage=digitalSignature -addext extendedKeyUsage=codeSigning \
    -keyout "$out/signer.key" -out "$out/signer.crt" 2>/dev/null
openssl x509 -in "$out/signer.crt" -outform der -out "$out/signer.der"
openssl x509 -in "$out/signer.crt" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' > "$out/signer.sha1"
osslsigncode sign -certs "$out/signer.crt" -key "$out/signer.key" -in "$program" -out "$out/signed.exe.new" >/dev/null
mv "$out/signed.exe.new" "$out/signed.exe"
