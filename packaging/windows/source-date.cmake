# cmake -DOUT=<file> -P source-date.cmake: SOURCE_DATE_EPOCH as this build is given it (empty when
# it is not), into <file>, which is written only when it changed: the release files carry the date,
# so they are made again when it changes, and only then.
file(CONFIGURE OUTPUT "${OUT}" CONTENT "$ENV{SOURCE_DATE_EPOCH}\n")
