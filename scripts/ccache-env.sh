# Sourced by the build scripts: lets ccache share compiled objects between clones of the tree
# in different folders (a CI runner clones into a new folder every time). Paths below the
# tree's top are hashed relative to it, and the build folder's own path is not hashed; the
# compile flags carry no absolute path of the tree (see -ffile-prefix-map in cmake/Talvex.cmake).
tlx_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$tlx_top"
export CCACHE_NOHASHDIR=1
# Room for a few configurations of a tree ten times today's size, unless the machine's
# ccache is set up with more.
if [ -z "${CCACHE_MAXSIZE:-}" ] && command -v ccache >/dev/null; then
  tlx_max=$(ccache -k max_size 2>/dev/null || echo 0)
  case $tlx_max in
    *T|*[0-9][0-9]G|*[0-9][0-9].*G) ;;
    *) export CCACHE_MAXSIZE=10G ;;
  esac
fi
unset tlx_top tlx_max
