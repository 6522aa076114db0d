#!/usr/bin/env python3
"""Writes share/zorbel/manifest.json for an installed Zorbel folder and, with
--sign, the Ed25519 signature share/zorbel/manifest.sig that the upgrade
installer checks before anything of an update runs.

    release-manifest.py FOLDER [--version V] [--identifier ID]
                               [--public-key PEM] [--sign PRIVATE_KEY_PEM]
                               [--files-from LIST]

With --files-from, the manifest lists only the files LIST names (one path a
line, as CMake's install manifest has them): an install into a shared prefix
such as /usr/local describes what it installed, not the other programs there.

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


def describe(folder, path):
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return {"link": os.readlink(path)}
    if stat.S_ISREG(info.st_mode):
        return {"sha256": sha256_of_file(path), "executable": bool(info.st_mode & 0o111)}
    sys.exit(f"release-manifest: not a file, folder or link: {os.path.relpath(path, folder)}")


def list_named_files(folder, list_path):
    files = {}
    with open(list_path) as f:
        for line in f:
            path = os.path.abspath(line.rstrip("\n"))
            if not line.strip() or os.path.commonpath([folder, path]) != folder:
                continue
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            if relative in (MANIFEST, SIGNATURE) or not os.path.lexists(path):
                continue
            files[relative] = describe(folder, path)
    return dict(sorted(files.items()))


def list_files(folder):
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names) + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            if relative in (MANIFEST, SIGNATURE):
                continue
            files[relative] = describe(folder, path)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--version", default="0.0.0")
    parser.add_argument("--identifier", default="com.morvenimage.zorbel")
    parser.add_argument("--executable", default="Zorbel")
    parser.add_argument("--public-key", default=DEFAULT_PUBLIC_KEY)
    parser.add_argument("--sign", metavar="PRIVATE_KEY_PEM")
    parser.add_argument("--files-from", metavar="LIST")
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    signer = fingerprint_of_private_key(args.sign) if args.sign else fingerprint_of_public_pem(args.public_key)
    manifest = {
        "identifier": args.identifier,
        "executable": args.executable,
        "version": args.version,
        "signer": signer,
        "files": list_named_files(folder, args.files_from) if args.files_from else list_files(folder),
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
