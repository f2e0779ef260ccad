#!/bin/sh
# Commnt of the scrpt
echo "Strng here" 'singel' $# ${PATHH} # endd
