#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: asks apt only for what is missing, and updates its lists only then.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev libvulkan-dev
    libsqlite3-dev libssl-dev libzip-dev libpng-dev libjpeg-dev zlib1g-dev libxml2-dev
    libharfbuzz-dev libfreetype-dev libfontconfig-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the documents' fonts and the sRGB profile their PDFs name as output intent
    fonts-liberation2 fonts-dejavu-core icc-profiles-free fonts-noto-color-emoji
    # used by the tests: a PDF reader, a PDF checker, an XMP reader, an independent Fernet,
    # the sources of a comma locale, other ZIP programs that read the backups (and that the
    # backup benchmark compares with)
    poppler-utils qpdf libimage-exiftool-perl python3 python3-cryptography locales zip unzip
    # used by the tests: the judge of the e-invoices (xmllint, and the standard's rules run
    # by Saxon-HE on Java)
    libxml2-utils libsaxonhe-java default-jre-headless
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
