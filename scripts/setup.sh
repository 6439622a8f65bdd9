# Sourced by run.sh, test.sh and .ci/run: the one list of Debian packages Brindle needs,
# installed only when something is missing.
WY_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev qtbase5-dev-tools
  libzint-dev libqrencode-dev libjbig-dev
  libcups2-dev cups cups-client cups-daemon
  fonts-arphic-uming
  iproute2 util-linux
  xvfb
)

wy_install_packages() {
  local missing=()
  local p
  for p in "${WY_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

wy_jobs() { nproc 2>/dev/null || echo 2; }
