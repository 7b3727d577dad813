"""What can be checked of Quillmere.app without a Mac: the Info.plist as CMake fills it, the
entitlements, the icon, and the bundle steps of packaging/macos-bundle.cmake run over a bundle laid
out as the build lays it out, with stand-ins for macdeployqt and codesign that record their
arguments.
    python3 check_macos_bundle.py <source folder> <cmake>"""
import json
import os
import pathlib
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv[1]).resolve()
CMAKE = sys.argv[2]
STEPS = SOURCE / "packaging/macos-bundle.cmake"
TOP = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
VERSION = re.search(r"project\(Quillmere VERSION (\S+)", TOP).group(1)
BUILD_NUMBER = re.search(r"set\(QUILLMERE_BUILD_NUMBER (\S+)\)", TOP).group(1)
DEPLOYMENT_TARGET = re.search(r"set\(CMAKE_OSX_DEPLOYMENT_TARGET (\S+) CACHE", TOP).group(1)
REAL_IDENTITY = "Developer ID Application: Quillmere Developers (A1B2C3D4E5)"


def filled_info_plist(deployment_target):
    """The template with the values CMake puts in; a placeholder CMake would not fill fails."""
    values = {
        "MACOSX_BUNDLE_EXECUTABLE_NAME": "Quillmere",
        "MACOSX_BUNDLE_GUI_IDENTIFIER": "org.quillmere.Quillmere",
        "MACOSX_BUNDLE_BUNDLE_NAME": "Quillmere",
        "MACOSX_BUNDLE_ICON_FILE": "Quillmere.icns",
        "MACOSX_BUNDLE_SHORT_VERSION_STRING": VERSION,
        "MACOSX_BUNDLE_BUNDLE_VERSION": BUILD_NUMBER,
        "CMAKE_OSX_DEPLOYMENT_TARGET": deployment_target,
    }
    template = (SOURCE / "host/macos/Info.plist.in").read_text(encoding="utf-8")
    unknown = set(re.findall(r"\$\{(\w+)\}", template)) - values.keys()
    if unknown:
        raise AssertionError(f"Info.plist.in names what the build does not set: {sorted(unknown)}")
    filled = re.sub(r"\$\{(\w+)\}", lambda m: values[m.group(1)], template)
    return plistlib.loads(filled.encode("utf-8"))


def tool(folder, name, body):
    """A stand-in program: it appends its arguments to <name>.log as one JSON line, then runs body."""
    path = folder / name
    path.write_text("#!/bin/sh\n"
                    f"python3 -c 'import json,sys; print(json.dumps(sys.argv[1:]))' \"$@\" >> '{folder}/{name}.log'\n"
                    + body + "\n", encoding="utf-8")
    path.chmod(0o755)
    return path


def calls(path):
    log = pathlib.Path(f"{path}.log")
    return [json.loads(line) for line in log.read_text().splitlines()] if log.exists() else []


def framework(parent, name, links=True):
    """A framework laid out as the build makes it; with links=False, as a copy that followed them."""
    root = parent / f"{name}.framework"
    version = root / "Versions/A"
    (version / "Resources").mkdir(parents=True)
    (version / name).write_bytes(b"\xcf\xfa\xed\xfe binary of " + name.encode())
    (version / "Resources/Info.plist").write_bytes(plistlib.dumps({"CFBundleExecutable": name}))
    if links:
        (root / "Versions/Current").symlink_to("A")
        (root / name).symlink_to(f"Versions/Current/{name}")
        (root / "Resources").symlink_to("Versions/Current/Resources")
    else:
        shutil.copytree(version, root / "Versions/Current")
        shutil.copy(version / name, root / name)
        shutil.copytree(version / "Resources", root / "Resources")
    return root


def built_bundle(folder):
    """Quillmere.app as the build leaves it before the framework is copied in (packaging/macos.cmake)."""
    app = folder / "Quillmere.app"
    (app / "Contents/MacOS").mkdir(parents=True)
    (app / "Contents/MacOS/Quillmere").write_bytes(b"\xcf\xfa\xed\xfe program")
    (app / "Contents/Resources/fonts").mkdir(parents=True)
    shutil.copy(SOURCE / "host/macos/Quillmere.icns", app / "Contents/Resources")
    (app / "Contents/Info.plist").write_bytes(plistlib.dumps(filled_info_plist(DEPLOYMENT_TARGET)))
    return app


# What the stand-in macdeployqt puts into the bundle, as Qt's tool lays it out: frameworks with
# their links, plugins, QML modules whose plugin libraries lie in PlugIns with a link in Resources/qml.
DEPLOYED = r'''
app="$1"; c="$app/Contents"
python3 - "$c" <<'PY'
import os, sys
c = sys.argv[1]
def fw(name):
    v = f"{c}/Frameworks/{name}.framework/Versions/A"
    os.makedirs(f"{v}/Resources", exist_ok=True)
    open(f"{v}/{name}", "wb").write(b"binary")
    root = f"{c}/Frameworks/{name}.framework"
    for link, target in (("Versions/Current", "A"), (name, f"Versions/Current/{name}"),
                         ("Resources", "Versions/Current/Resources")):
        if not os.path.lexists(f"{root}/{link}"):
            os.symlink(target, f"{root}/{link}")
for name in ("QtCore", "QtGui", "QtQml", "QtQuick", "QtQuickControls2"):
    fw(name)
os.makedirs(f"{c}/PlugIns/platforms", exist_ok=True)
open(f"{c}/PlugIns/platforms/libqcocoa.dylib", "wb").write(b"plugin")
os.makedirs(f"{c}/PlugIns/quick", exist_ok=True)
open(f"{c}/PlugIns/quick/libqtquickcontrols2materialstyleplugin.dylib", "wb").write(b"plugin")
for module in ("QtQuick/Controls/Material", "QtQuick/Layouts", "QtQuick/Templates"):
    os.makedirs(f"{c}/Resources/qml/{module}", exist_ok=True)
    open(f"{c}/Resources/qml/{module}/qmldir", "w").write("module\n")
os.symlink("../../../../../PlugIns/quick/libqtquickcontrols2materialstyleplugin.dylib",
           f"{c}/Resources/qml/QtQuick/Controls/Material/libqtquickcontrols2materialstyleplugin.dylib")
open(f"{c}/Resources/qml/QtQuick/Layouts/libqquicklayoutsplugin.dylib", "wb").write(b"plugin")
open(f"{c}/Resources/qt.conf", "w").write("[Paths]\nPlugins = PlugIns\n")
PY
'''


class Step:
    def __init__(self, test):
        self.test = test

    def __call__(self, step, **values):
        command = [CMAKE, f"-DSTEP={step}"] + [f"-D{k}={v}" for k, v in values.items()] + ["-P", str(STEPS)]
        return subprocess.run(command, capture_output=True, text=True)


class BundleFiles(unittest.TestCase):
    def test_info_plist_follows_the_build(self):
        for target in (DEPLOYMENT_TARGET, "13.3"):
            with self.subTest(deployment_target=target):
                info = filled_info_plist(target)
                expected = {
                    "CFBundleDevelopmentRegion": "en_US",  # the toolkit's own texts are US English
                    "CFBundleExecutable": "Quillmere",
                    "CFBundleIdentifier": "org.quillmere.Quillmere",
                    "CFBundleIconFile": "Quillmere.icns",
                    "CFBundlePackageType": "APPL",
                    "CFBundleShortVersionString": VERSION,
                    "CFBundleVersion": BUILD_NUMBER,
                    "LSMinimumSystemVersion": target,
                    "NSHighResolutionCapable": True,
                    "NSPrincipalClass": "NSApplication",
                }
                self.assertEqual({k: info.get(k) for k in expected}, expected)

    def test_the_sandbox_is_the_one_entitlement(self):
        entitlements = plistlib.loads((SOURCE / "host/macos/Quillmere.entitlements").read_bytes())
        self.assertEqual(entitlements, {"com.apple.security.app-sandbox": True})

    def test_icon_holds_every_size_as_png(self):
        data = (SOURCE / "host/macos/Quillmere.icns").read_bytes()
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data))
        edges = {"icp4": 16, "icp5": 32, "ic11": 32, "ic12": 64, "ic07": 128, "ic13": 256,
                 "ic08": 256, "ic14": 512, "ic09": 512, "ic10": 1024}
        found = {}
        offset = 8
        while offset < len(data):
            kind = data[offset:offset + 4].decode("ascii")
            length = struct.unpack(">I", data[offset + 4:offset + 8])[0]
            picture = data[offset + 8:offset + length]
            self.assertEqual(picture[:8], b"\x89PNG\r\n\x1a\n", kind)
            found[kind] = struct.unpack(">II", picture[16:24])
            offset += length
        self.assertEqual(offset, len(data))
        self.assertEqual(found, {kind: (edge, edge) for kind, edge in edges.items()})


class BundleSteps(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        self.step = Step(self)
        self.app = built_bundle(self.folder)

    def assertStep(self, result, succeeds=True):
        if succeeds:
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        else:
            self.assertNotEqual(result.returncode, 0, "the step went on where it must stop")
        return result

    def copied_framework(self):
        built = self.folder / "build"
        built.mkdir()
        self.assertStep(self.step("copy-framework", FRAMEWORK=framework(built, "App"), BUNDLE=self.app))
        return self.app / "Contents/Frameworks/App.framework"

    def test_framework_copy_keeps_its_links(self):
        copied = self.copied_framework()
        for link, target in (("Versions/Current", "A"), ("App", "Versions/Current/App"),
                             ("Resources", "Versions/Current/Resources")):
            with self.subTest(link=link):
                self.assertTrue((copied / link).is_symlink())
                self.assertEqual(os.readlink(copied / link), target)
        binaries = [p for p in copied.rglob("App") if p.is_file() and not p.is_symlink()]
        self.assertEqual(binaries, [copied / "Versions/A/App"])
        # A second build copies over the first without nesting the framework in itself.
        self.assertStep(self.step("copy-framework", FRAMEWORK=self.folder / "build/App.framework",
                                  BUNDLE=self.app))
        self.assertFalse((copied / "App.framework").exists())

    def test_a_framework_copied_through_its_links_is_refused(self):
        built = self.folder / "build"
        built.mkdir()
        result = self.assertStep(self.step("copy-framework", FRAMEWORK=framework(built, "App", links=False),
                                           BUNDLE=self.app), succeeds=False)
        self.assertIn("App.framework", result.stderr)

    def test_deploy_scans_the_app_qml(self):
        self.copied_framework()
        macdeployqt = tool(self.folder, "macdeployqt", DEPLOYED)
        qml = SOURCE / "ui/qml"
        self.assertStep(self.step("deploy", BUNDLE=self.app, MACDEPLOYQT=macdeployqt, QML_DIR=qml))
        (arguments,) = calls(macdeployqt)
        self.assertEqual(arguments[0], str(self.app))
        self.assertIn(f"-qmldir={qml}", arguments)
        # That folder is where the App's QML is, imports of Qt's QML modules included.
        imports = {line for f in qml.rglob("*.qml") for line in f.read_text(encoding="utf-8").splitlines()
                   if line.startswith("import ")}
        self.assertIn("import QtQuick.Controls.Material", imports)
        # The build's own wiring hands that folder to the step.
        self.assertIn('-DQML_DIR=${PROJECT_SOURCE_DIR}/ui/qml', (SOURCE / "packaging/macos.cmake").read_text())

    def test_deploy_fails_without_the_qml_modules(self):
        self.copied_framework()
        for name, body in (("deploys-nothing", "exit 0"), ("fails", "exit 3")):
            with self.subTest(macdeployqt=name):
                macdeployqt = tool(self.folder, name, body)
                self.assertStep(self.step("deploy", BUNDLE=self.app, MACDEPLOYQT=macdeployqt,
                                          QML_DIR=SOURCE / "ui/qml"), succeeds=False)

    def deployed(self):
        self.copied_framework()
        self.assertStep(self.step("deploy", BUNDLE=self.app, MACDEPLOYQT=tool(self.folder, "macdeployqt", DEPLOYED),
                                  QML_DIR=SOURCE / "ui/qml"))

    def test_signing_goes_inside_out(self):
        self.deployed()
        entitlements = SOURCE / "host/macos/Quillmere.entitlements"
        for identity in ("-", REAL_IDENTITY):
            with self.subTest(identity=identity):
                codesign = tool(self.folder, f"codesign{len(identity)}", "exit 0")
                self.assertStep(self.step("sign", BUNDLE=self.app, IDENTITY=identity,
                                          ENTITLEMENTS=entitlements, CODESIGN=codesign))
                made = calls(codesign)
                signings = [c for c in made if "--sign" in c]
                signed = [c[-1] for c in signings]
                contents = f"{self.app}/Contents"
                expected = {f"{contents}/Frameworks/{n}.framework"
                            for n in ("App", "QtCore", "QtGui", "QtQml", "QtQuick", "QtQuickControls2")}
                expected |= {f"{contents}/PlugIns/platforms/libqcocoa.dylib",
                             f"{contents}/PlugIns/quick/libqtquickcontrols2materialstyleplugin.dylib",
                             f"{contents}/Resources/qml/QtQuick/Layouts/libqquicklayoutsplugin.dylib"}
                # Everything nested once, links to libraries not again, and the bundle last.
                self.assertEqual(sorted(signed[:-1]), sorted(expected))
                self.assertEqual(signed[-1], str(self.app))
                for call in made:
                    self.assertNotIn("--deep", call)
                for call in signings[:-1]:
                    self.assertNotIn("--entitlements", call)
                self.assertEqual(signings[-1][signings[-1].index("--entitlements") + 1], str(entitlements))
                hardened = identity != "-"
                for call in signings:
                    self.assertEqual(call[call.index("--sign") + 1], identity)
                    self.assertEqual("--timestamp" in call, hardened, call)
                    self.assertEqual(call[call.index("--options") + 1] == "runtime" if "--options" in call
                                     else False, hardened, call)
                self.assertEqual(made[-1], ["--verify", "--strict", "--verbose=2", str(self.app)])

    def test_signing_stops_at_a_failure(self):
        self.deployed()
        codesign = tool(self.folder, "codesign", 'case "$*" in *QtGui.framework*) exit 1;; esac')
        self.assertStep(self.step("sign", BUNDLE=self.app, IDENTITY=REAL_IDENTITY,
                                  ENTITLEMENTS=SOURCE / "host/macos/Quillmere.entitlements", CODESIGN=codesign),
                        succeeds=False)
        self.assertNotIn(str(self.app), [c[-1] for c in calls(codesign)])

    def test_install_deploys_then_signs(self):
        """packaging/macos.cmake's install code, configured in a project of two stand-in targets
        (bundles and post-build steps exist only on a Mac), run over a built bundle."""
        project = self.folder / "project"
        project.mkdir()
        (project / "main.c").write_text("int main(void) { return 0; }\n")
        (project / "CMakeLists.txt").write_text(f"""
cmake_minimum_required(VERSION 3.24)
project(Quillmere VERSION {VERSION} LANGUAGES C)
set(QUILLMERE_BUILD_NUMBER {BUILD_NUMBER})
set(QUILLMERE_TEXT_FONTS {SOURCE}/assets/fonts/NotoSansKR_400Regular.ttf)
set(PROJECT_SOURCE_DIR {SOURCE})
function(add_custom_command)
endfunction()
add_executable(quillmere main.c)
add_library(App SHARED main.c)
set(CMAKE_CURRENT_SOURCE_DIR {SOURCE}/packaging)
include({SOURCE}/packaging/macos.cmake)
""")
        macdeployqt = tool(self.folder, "macdeployqt", DEPLOYED)
        codesign = tool(self.folder, "codesign", "exit 0")
        build = self.folder / "project-build"
        self.copied_framework()
        for command in ([CMAKE, "-S", project, "-B", build, f"-DQUILLMERE_MACDEPLOYQT={macdeployqt}",
                         f"-DQUILLMERE_SIGN_IDENTITY={REAL_IDENTITY}"],
                        [CMAKE, "--build", build],
                        [CMAKE, "--install", build, "--prefix", self.folder]):
            done = subprocess.run(command, capture_output=True, text=True,
                                  env={**os.environ, "PATH": f"{self.folder}:{os.environ['PATH']}"})
            self.assertEqual(done.returncode, 0, f"{command}: {done.stdout}{done.stderr}")
        (deployed,) = calls(macdeployqt)
        self.assertEqual(deployed[:2], [str(self.app), f"-qmldir={SOURCE}/ui/qml"])
        made = calls(codesign)
        self.assertEqual(made[-2][-3:], ["--entitlements", str(SOURCE / "host/macos/Quillmere.entitlements"),
                                         str(self.app)])
        self.assertIn(REAL_IDENTITY, made[-2])
        self.assertEqual(made[-1][:2], ["--verify", "--strict"])

    def test_the_finished_bundle_layout(self):
        self.deployed()
        self.assertStep(self.step("sign", BUNDLE=self.app, IDENTITY="-", CODESIGN=tool(self.folder, "codesign", ""),
                                  ENTITLEMENTS=SOURCE / "host/macos/Quillmere.entitlements"))
        contents = self.app / "Contents"
        for path in ("MacOS/Quillmere", "Info.plist", "Resources/Quillmere.icns", "Resources/qt.conf",
                     "Frameworks/App.framework/Versions/A/App",
                     "Resources/qml/QtQuick/Controls/Material/qmldir"):
            with self.subTest(path=path):
                self.assertTrue((contents / path).is_file())
        info = plistlib.loads((contents / "Info.plist").read_bytes())
        self.assertTrue((contents / "MacOS" / info["CFBundleExecutable"]).is_file())
        self.assertTrue((contents / "Resources" / info["CFBundleIconFile"]).is_file())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
