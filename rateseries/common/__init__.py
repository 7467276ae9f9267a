"""Small pieces every wing uses: rateseries' messages and exit codes, reading
a given file whole, and the output folder (checked before anything runs,
built beside its place, read back as a baseline or a history record)."""
