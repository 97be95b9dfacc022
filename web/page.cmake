# The served page (index.html with style.css, app.js and the module beside it) and the
# self-contained zozazurozi.html, in which the three are inlined.
file(READ ${SOURCE_DIR}/index.html page)
file(READ ${SOURCE_DIR}/style.css style)
file(READ ${SOURCE_DIR}/app.js app)
file(READ ${MODULE} module)
get_filename_component(module_name ${MODULE} NAME)

file(COPY ${SOURCE_DIR}/style.css ${SOURCE_DIR}/app.js DESTINATION ${OUTPUT_DIR})
set(served "${page}")
string(REPLACE "<!--STYLE-->" "<link rel=\"stylesheet\" href=\"style.css\">" served "${served}")
string(REPLACE "<!--SCRIPTS-->"
       "<script src=\"${module_name}\"></script>\n<script src=\"app.js\"></script>" served
       "${served}")
file(WRITE ${OUTPUT_DIR}/index.html "${served}")

# "</script" inside an inlined script would end it early.
string(REPLACE "</script" "<\\/script" module "${module}")
string(REPLACE "</script" "<\\/script" app "${app}")
set(single "${page}")
string(REPLACE "<!--STYLE-->" "<style>\n${style}</style>" single "${single}")
string(REPLACE "<!--SCRIPTS-->" "<script>\n${module}</script>\n<script>\n${app}</script>" single
       "${single}")
file(WRITE ${OUTPUT_DIR}/zozazurozi.html "${single}")
