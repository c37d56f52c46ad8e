"""The Python package orvanel for pip (pyproject.toml): its extension built by CMake from this
tree, as `make` builds it, for the Python that runs pip; its Python files and stubs from
python/orvanel."""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


def version():
    """The version, stated once in CMakeLists.txt's project()."""
    with open(os.path.join(HERE, "CMakeLists.txt")) as f:
        return re.search(r"project\(Orvanel VERSION ([0-9.]+)", f.read()).group(1)


class CMakeBuild(build_ext):
    """Configures a build of the module alone (no window, command lines, tests or package) and
    puts the extension where setuptools packs it."""

    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        off = ["ORVANEL_BUILD_UI", "ORVANEL_BUILD_CLI", "ORVANEL_BUILD_BENCH", "BUILD_TESTING",
               "ORVANEL_BUILD_PACKAGE"]
        subprocess.run(["cmake", "-S", HERE, "-B", build, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DPython3_EXECUTABLE=" + sys.executable]
                       + ["-D%s=OFF" % option for option in off], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "orvanel_python"], check=True)
        built = os.path.join(build, "python", "orvanel")
        extension = next(f for f in os.listdir(built) if f.startswith("_orvanel.") and f.endswith(".so"))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(built, extension), target)


setup(
    version=version(),
    packages=["orvanel"],
    package_dir={"orvanel": "python/orvanel"},
    package_data={"orvanel": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("orvanel._orvanel", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
