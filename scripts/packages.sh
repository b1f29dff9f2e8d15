# The Debian packages Quillmere needs, and quillmere_ensure_packages, which installs those that are
# missing. Sourced by run.sh, test.sh and scripts/package.sh.

# Building the two programs (a build without the tests) and running the editor: the compiler, CMake
# and Ninja; Qt with its platform plugins (Qt's CMake files need the OpenGL headers); zlib for
# quillmere-cli's PNG pictures, CLI11 and RapidJSON for its options and its JSON form; the fonts
# the window's texts draw with and Qt's own translations, which the editor loads at run time.
quillmere_run_packages=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-qpa-plugins libgl-dev
  zlib1g-dev libcli11-dev rapidjson-dev
  fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n
)

# Making the Debian package besides: CPack finds the programs to strip and to read the libraries of
# with file(1) (dpkg-shlibdeps comes with build-essential).
quillmere_package_packages=(
  file
)

# Testing besides: GoogleTest and Google Benchmark (the benchmarks are built with the tests), libpng
# (the tests decode the PNG pictures with a decoder of their own choosing), the
# format check (which lists the tracked files with git), man for the manual pages, the package's
# own checks (lintian, the desktop entry's, AppStream's and the file type's validators), and the
# locale tools the tests of the window's words under other locales make their locales with, and GNU
# time, which reports the peak memory of the commands bench_batch runs.
quillmere_test_packages=(
  "${quillmere_package_packages[@]}"
  libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev
  clang-format git time
  man-db lintian appstream desktop-file-utils shared-mime-info
  locales
)

# quillmere_ensure_packages [PACKAGE...]: installs what building and running need and the packages
# named, where any is missing (with sudo when not root). Returns 1 when it cannot install them.
quillmere_ensure_packages() {
  local missing=()
  local pkg
  for pkg in "${quillmere_run_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Need root or sudo to install: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
