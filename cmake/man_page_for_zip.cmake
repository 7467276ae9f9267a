# cmake -DPAGE=<man page> -DOUTPUT=<file> -P man_page_for_zip.cmake: the page
# as the Windows zip needs it, where the schemas lie in schema\ at the top
# of the folder rather than below share/doc/ as on Linux.
file(READ "${PAGE}" page)
string(REPLACE "is installed below the\ninstallation prefix as\n.PP\n.RS\n.I \\%share/doc/windrate\\-tools/schema/"
               "lies in the unpacked zip as\n.PP\n.RS\n.I \\%schema\\e" page "${page}")
if(page MATCHES "share/doc")
  message(FATAL_ERROR "${PAGE} names share/doc/ in a way the zip's text does not replace")
endif()
file(WRITE "${OUTPUT}" "${page}")
