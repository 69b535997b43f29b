#!/bin/sh
# make run: starts the dictionary program on the demo dictionary in the
# scratch folder demo/ beside the build's bin/, with the template and the
# help file beside it.  The dictionary is made once, by the program itself,
# from the shipped glossary (Files, Read); later runs open it as the user
# left it.
#
#   run-demo.sh [BIN_FOLDER]
set -e
bin=$(cd "${1:-BUILD/bin}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)/apps/lexkeep/demo/glossary.idf
demo=$(dirname "$bin")/demo
mkdir -p "$demo"
cp "$bin/lexkeep.edf" "$bin/lexkeep.hlp" "$demo/"
cd "$demo"
if [ ! -f glossary.dic ]; then
    cp "$source" glossary.idf
    # Files, Read "glossary.idf", back to the main menu, Quit.
    printf 'frglossary.idf\r\033q' | "$bin/lexkeep" glossary >/dev/null
    if [ ! -f glossary.dic ]; then
        echo "run-demo: the demo dictionary could not be made in $demo" >&2
        exit 1
    fi
fi
exec "$bin/lexkeep" glossary
