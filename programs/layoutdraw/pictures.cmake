# Renders every shipped layout over its sample rows to PDF and then to PNG pages.
file(MAKE_DIRECTORY ${OUT})
set(pairs
  rptSetlist:setlist rptSetlistLarge:setlist rptSetlistCompact:setlist rptSongslist:songs
  rptlyrics:lyrics rptperfcount:perfcount rpterr:errorlog)
foreach(pair ${pairs})
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 layout)
  list(GET parts 1 data)
  execute_process(
    COMMAND ${LAYOUTDRAW} --render ${SOURCE}/resources/layouts/${layout}.gwr
            --data ${SOURCE}/tests/fixtures/reports/${data}.json --pdf ${OUT}/${layout}.pdf
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "layoutdraw failed on ${layout}")
  endif()
  execute_process(COMMAND ${PDFTOPPM} -r 60 -png ${OUT}/${layout}.pdf ${OUT}/${layout})
  message(STATUS "${OUT}/${layout}-*.png")
endforeach()
