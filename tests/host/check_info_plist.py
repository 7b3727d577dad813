"""The macOS bundle's Info.plist, filled in as CMake fills it: a valid property list whose
development region is US English (the toolkit's own texts are in US English), with the bundle's
identifier, version and build number.
    python3 check_info_plist.py Info.plist.in"""
import plistlib
import re
import sys

values = {
    "MACOSX_BUNDLE_EXECUTABLE_NAME": "Quillmere",
    "MACOSX_BUNDLE_GUI_IDENTIFIER": "org.quillmere.Quillmere",
    "MACOSX_BUNDLE_BUNDLE_NAME": "Quillmere",
    "MACOSX_BUNDLE_SHORT_VERSION_STRING": "1.0.1",
    "MACOSX_BUNDLE_BUNDLE_VERSION": "3",
}
template = open(sys.argv[1], encoding="utf-8").read()
filled = re.sub(r"\$\{(\w+)\}", lambda m: values[m.group(1)], template)
info = plistlib.loads(filled.encode("utf-8"))
expected = {
    "CFBundleDevelopmentRegion": "en_US",
    "CFBundleIdentifier": "org.quillmere.Quillmere",
    "CFBundleShortVersionString": "1.0.1",
    "CFBundleVersion": "3",
    "LSMinimumSystemVersion": "12.0",
}
wrong = {k: info.get(k) for k, v in expected.items() if info.get(k) != v}
if wrong:
    print("FAIL: Info.plist has", wrong, "where", {k: expected[k] for k in wrong}, "is expected")
    sys.exit(1)
print("PASS: Info.plist")
