# Sourced by the set-up scripts. install_missing TAG UPDATED PACKAGE...: installs those
# of the Debian packages that are not installed yet (with sudo when not root) and does
# nothing when all are; UPDATED=1 when the caller has just run apt-get update.
install_missing() {
  local tag=$1 updated=$2 p
  shift 2
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "$tag: installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  [ "$updated" -eq 1 ] || $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}
