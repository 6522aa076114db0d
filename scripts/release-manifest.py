#!/usr/bin/env python3
"""Writes share/zorbel/manifest.json for an installed Zorbel folder and, with
--sign, the Ed25519 signature share/zorbel/manifest.sig that the upgrade
installer checks before anything of an update runs.

    release-manifest.py FOLDER [--version V] [--identifier ID]
                               [--public-key PEM] [--sign PRIVATE_KEY_PEM]

`cmake --install` runs it without --sign, naming the built-in public key as
the signer; a release is then signed with the maker's private key:

    scripts/release-manifest.py /opt/Zorbel --version 1.2.0 --sign maker-private.pem

Signing needs the openssl command (OpenSSL 3).
"""
import argparse
import base64
import hashlib
import json
import os
import stat
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PUBLIC_KEY = os.path.join(HERE, "..", "resources", "update", "zorbel-update-public.pem")
MANIFEST = "share/zorbel/manifest.json"
SIGNATURE = "share/zorbel/manifest.sig"


def pem_body(text):
    lines = [l.strip() for l in text.splitlines()]
    body = [l for l in lines if l and not l.startswith("-----")]
    return base64.b64decode("".join(body))


def fingerprint_of_public_pem(path):
    with open(path) as f:
        return hashlib.sha256(pem_body(f.read())).hexdigest()


def fingerprint_of_private_key(path):
    der = subprocess.run(["openssl", "pkey", "-in", path, "-pubout", "-outform", "DER"],
                         check=True, capture_output=True).stdout
    return hashlib.sha256(der).hexdigest()


def sha256_of_file(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def list_files(folder):
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names) + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            if relative in (MANIFEST, SIGNATURE):
                continue
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                files[relative] = {"link": os.readlink(path)}
            elif stat.S_ISREG(info.st_mode):
                files[relative] = {"sha256": sha256_of_file(path),
                                   "executable": bool(info.st_mode & 0o111)}
            else:
                sys.exit(f"release-manifest: not a file, folder or link: {relative}")
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--version", default="0.0.0")
    parser.add_argument("--identifier", default="com.morvenimage.zorbel")
    parser.add_argument("--executable", default="Zorbel")
    parser.add_argument("--public-key", default=DEFAULT_PUBLIC_KEY)
    parser.add_argument("--sign", metavar="PRIVATE_KEY_PEM")
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    signer = fingerprint_of_private_key(args.sign) if args.sign else fingerprint_of_public_pem(args.public_key)
    manifest = {
        "identifier": args.identifier,
        "executable": args.executable,
        "version": args.version,
        "signer": signer,
        "files": list_files(folder),
    }
    manifest_path = os.path.join(folder, MANIFEST)
    signature_path = os.path.join(folder, SIGNATURE)
    os.makedirs(os.path.dirname(manifest_path), exist_ok=True)
    with open(manifest_path, "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")
    if os.path.exists(signature_path):
        os.remove(signature_path)
    if args.sign:
        subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", args.sign,
                        "-in", manifest_path, "-out", signature_path], check=True)


if __name__ == "__main__":
    main()
