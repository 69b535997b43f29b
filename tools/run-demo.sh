#!/bin/sh
# Lists the built programs until the dictionary program is in place.
bin=${1:-BUILD/bin}
echo "Built programs in $bin:"
for p in lexkeep keyward ptoz stkfix; do
  [ -x "$bin/$p" ] && echo "  $p"
done
exit 0
