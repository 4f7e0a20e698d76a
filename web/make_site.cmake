# Writes the site: index.html with the style sheet, the WebAssembly module and
# the page script inlined (one fetch starts the calculator, from a server or
# from disk), the files it links, and the service worker with the list of
# the others and a version taken from the contents of all.
#   SOURCE_DIR  the page's sources
#   SITE_DIR    the site to write
#   MODULE_JS   the built stakecalc.js
#   FILES       files copied as they are (paths relative to SOURCE_DIR)
file(READ ${SOURCE_DIR}/index.html page)
foreach(part IN ITEMS
    "<link rel=\"stylesheet\" href=\"style.css\">|style|${SOURCE_DIR}/style.css"
    "<script src=\"stakecalc.js\"></script>|script|${MODULE_JS}"
    "<script src=\"app.js\"></script>|script|${SOURCE_DIR}/app.js")
  string(REPLACE "|" ";" part "${part}")
  list(GET part 0 tag)
  list(GET part 1 element)
  list(GET part 2 file)
  string(FIND "${page}" "${tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html has no ${tag}")
  endif()
  file(READ ${file} content)
  string(STRIP "${content}" content)
  if(content MATCHES "</${element}")
    message(FATAL_ERROR "${file} holds </${element}, which would end its inlined element")
  endif()
  string(REPLACE "${tag}" "<${element}>\n${content}\n</${element}>" page "${page}")
endforeach()
file(WRITE ${SITE_DIR}/index.html "${page}")

string(SHA256 hashes "${page}")
set(SITE_FILES "")
foreach(file IN LISTS FILES)
  configure_file(${SOURCE_DIR}/${file} ${SITE_DIR}/${file} COPYONLY)
  file(SHA256 ${SITE_DIR}/${file} hash)
  string(APPEND hashes ${hash})
  string(APPEND SITE_FILES "  './${file}',\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 SITE_VERSION)
configure_file(${SOURCE_DIR}/sw.js.in ${SITE_DIR}/sw.js @ONLY)
