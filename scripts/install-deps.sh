#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need; only those missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libqscintilla2-qt6-dev libgl-dev libpcre2-dev
      nlohmann-json3-dev libgmp-dev libzip-dev libxxhash-dev libgtest-dev libgmock-dev libbenchmark-dev
      iverilog verilator tcl python3 flake8 valgrind xvfb xauth fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core binutils
      qt6-translations-l10n)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
