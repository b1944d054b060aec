#!/bin/sh
# Doxygen's input filter: Doxygen reads "$(NAME)" as an environment variable even in comments
# and code spans, so the configuration manager's $(name) variables would vanish from the pages.
# A code span that holds one becomes a <code> element, and every "$(" becomes "\$(", which
# Doxygen prints as "$(". $1 is the file; the result goes to standard output.
exec sed -E -e 's/`([^`]*\$\([^`]*)`/<code>\1<\/code>/g' -e 's/\$\(/\\$(/g' "$1"
