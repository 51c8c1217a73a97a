#!/usr/bin/python3
"""The resources of the .exe files in both Windows zips, read back as Windows
reads them: the version resource that Explorer's Details, Task Manager and
the firewall's prompt show, and the application manifest. Windows refuses to
start a program whose manifest is malformed, and Wine starts it anyway, so
the manifest is held here to Microsoft's published schema."""

import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ElementTree


def skip(reason):
    print(f"SKIP: {reason}")
    if os.environ.get("CI") == "true":
        print("FAIL: CI must not skip")
        sys.exit(1)
    sys.exit(77)


try:
    import pefile
except ImportError:
    skip("Python's pefile is not installed (python3-pefile)")

RT_VERSION = 16
RT_MANIFEST = 24
US_ENGLISH = 0x409
UNICODE = 1200

# What each program says of itself beside the product's version.
PROGRAMS = {
    "zendrel.exe": {
        "version": (2, 1, 0, 0),
        "CompanyName": "The Quorlan utilities authors",
        "FileDescription": "zendrel - Quorlan device command client",
        "InternalName": "zendrel",
        "LegalCopyright": "Copyright 2026 The Quorlan utilities authors",
        "OriginalFilename": "zendrel.exe",
        "ProductName": "Quorlan maintenance utilities",
    },
    "Kelvory.exe": {
        "version": (1, 0, 0, 0),
        "CompanyName": "The Quorlan utilities authors",
        "FileDescription": "Kelvory - BOOTP address-storing tool for Quorlan devices",
        "InternalName": "Kelvory",
        "LegalCopyright": "Copyright 2026 The Quorlan utilities authors",
        "OriginalFilename": "Kelvory.exe",
        "ProductName": "Quorlan maintenance utilities",
    },
}

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2017 = "http://schemas.microsoft.com/SMI/2017/WindowsSettings"

# The elements of Microsoft's application manifest schema in the namespace
# each is defined in, each with the parents it may have there.
SCHEMA = {
    (ASM_V1, "assembly"): {None},
    (ASM_V1, "assemblyIdentity"): {(ASM_V1, "assembly")},
    (ASM_V3, "trustInfo"): {(ASM_V1, "assembly")},
    (ASM_V3, "security"): {(ASM_V3, "trustInfo")},
    (ASM_V3, "requestedPrivileges"): {(ASM_V3, "security")},
    (ASM_V3, "requestedExecutionLevel"): {(ASM_V3, "requestedPrivileges")},
    (COMPATIBILITY, "compatibility"): {(ASM_V1, "assembly")},
    (COMPATIBILITY, "application"): {(COMPATIBILITY, "compatibility")},
    (COMPATIBILITY, "supportedOS"): {(COMPATIBILITY, "application")},
    (ASM_V3, "application"): {(ASM_V1, "assembly")},
    (ASM_V3, "windowsSettings"): {(ASM_V3, "application")},
    (SETTINGS_2005, "dpiAware"): {(ASM_V3, "windowsSettings")},
    (SETTINGS_2017, "gdiScaling"): {(ASM_V3, "windowsSettings")},
}

# Vista, 7, 8, 8.1, and 10 and 11.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}

failures = []


def check(ok, what, got):
    if not ok:
        failures.append(f"{what}: got {got!r}")


def split_tag(tag):
    namespace, name = tag[1:].split("}")
    return namespace, name


def resources(pe, type_id):
    """The (name, language, bytes) of every resource of one type."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found.append((name.id, language.id, pe.get_data(data.OffsetToData, data.Size)))
    return found


def four(ms, ls):
    """A version's four numbers from its two 32-bit halves."""
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def check_version(where, pe, program, product):
    found = resources(pe, RT_VERSION)
    check([(name, lang) for name, lang, _ in found] == [(1, US_ENGLISH)],
          f"{where}: version resources (id, language)", [(n, l) for n, l, _ in found])
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    if fixed is None:
        failures.append(f"{where}: no version resource")
        return
    file_version = four(fixed.FileVersionMS, fixed.FileVersionLS)
    check(file_version == program["version"], f"{where}: FILEVERSION", file_version)
    product_version = four(fixed.ProductVersionMS, fixed.ProductVersionLS)
    check(product_version == product + (0,), f"{where}: PRODUCTVERSION", product_version)
    # VOS_NT_WINDOWS32, VFT_APP, a release build.
    for field, want in (("Signature", 0xFEEF04BD), ("FileOS", 0x40004), ("FileType", 1), ("FileFlags", 0)):
        check(getattr(fixed, field) == want, f"{where}: {field}", getattr(fixed, field))
    strings, translations = {}, []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                check(table.LangID.upper() == b"040904B0",
                      f"{where}: string table", table.LangID)
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        elif info.Key == b"VarFileInfo":
            translations += [entry.entry.get(b"Translation") for entry in info.Var]
    want = {key: value for key, value in program.items() if key != "version"}
    want["FileVersion"] = ".".join(map(str, program["version"]))
    want["ProductVersion"] = ".".join(map(str, product))
    check(strings == want, f"{where}: version strings", strings)
    check(translations == [f"0x{US_ENGLISH:04x} 0x{UNICODE:04x}"], f"{where}: Translation", translations)


def check_manifest(where, pe, exe, program):
    found = resources(pe, RT_MANIFEST)
    check([name for name, _, _ in found] == [1], f"{where}: manifests (type 24) by id",
          [name for name, _, _ in found])
    if not found:
        return
    text = found[0][2]
    check(text.startswith(b'<?xml version="1.0" encoding="UTF-8"'), f"{where}: XML declaration", text[:60])
    try:
        root = ElementTree.fromstring(text.decode("utf-8"))
    except (UnicodeDecodeError, ElementTree.ParseError) as error:
        failures.append(f"{where}: the manifest is not well-formed XML: {error}")
        return
    parents = {child: parent for parent in root.iter() for child in parent}
    for element in root.iter():
        tag = split_tag(element.tag)
        parent = parents.get(element)
        check(tag in SCHEMA and (split_tag(parent.tag) if parent is not None else None) in SCHEMA[tag],
              f"{where}: element not in the schema here", element.tag)
    check(not any(split_tag(e.tag)[1] == "dependency" for e in root.iter()),
          f"{where}: a side-by-side dependency", "dependency")

    def find(path):
        return root.findall(path, {"v1": ASM_V1, "v3": ASM_V3, "c": COMPATIBILITY,
                                   "s5": SETTINGS_2005, "s7": SETTINGS_2017})

    check(root.attrib == {"manifestVersion": "1.0"}, f"{where}: assembly", root.attrib)
    identity = find("v1:assemblyIdentity")
    check(len(identity) == 1 and identity[0].attrib == {
        "type": "win32", "name": "Quorlan.Utilities." + exe[:-4],
        "version": ".".join(map(str, program["version"]))},
        f"{where}: assemblyIdentity", [i.attrib for i in identity])
    level = find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel")
    check([e.attrib for e in level] == [{"level": "asInvoker", "uiAccess": "false"}],
          f"{where}: requestedExecutionLevel", [e.attrib for e in level])
    ids = [e.get("Id") for e in find("c:compatibility/c:application/c:supportedOS")]
    check(sorted(ids) == sorted(SUPPORTED_OS), f"{where}: supportedOS", ids)
    for path, want in (("v3:application/v3:windowsSettings/s5:dpiAware", "false"),
                       ("v3:application/v3:windowsSettings/s7:gdiScaling", "true")):
        check([e.text for e in find(path)] == [want], f"{where}: {path}", [e.text for e in find(path)])


def main():
    packages = os.environ.get("PACKAGES", "")
    zips = sorted(f for f in os.listdir(packages) if re.fullmatch(r"quorlan-utilities-.*-win(32|64)\.zip", f)) \
        if os.path.isdir(packages) else []
    if len(zips) != 2:
        skip(f"no Windows zips in {packages!r}: run bash package")
    for name in zips:
        product = tuple(int(n) for n in re.fullmatch(r"quorlan-utilities-([0-9.]+)-win..\.zip", name)[1].split("."))
        with zipfile.ZipFile(os.path.join(packages, name)) as archive:
            members = {os.path.basename(m): m for m in archive.namelist()}
            for exe in PROGRAMS:
                member = members.get(exe)
                if member is None:
                    failures.append(f"{name}: no {exe}")
                    continue
                where = f"{name}/{exe}"
                pe = pefile.PE(data=archive.read(member))
                check_version(where, pe, PROGRAMS[exe], product)
                check_manifest(where, pe, exe, PROGRAMS[exe])
                print(f"checked {where}")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("PASS")
    return 1 if failures else 0


sys.exit(main())
