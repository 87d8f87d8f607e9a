# cmake -DINPUT=FILE -DOUTPUT=HEADER -DNAME=IDENTIFIER -P embed_text.cmake: writes a header holding
# FILE's text as `inline constexpr const char NAME[]`. The text must not hold the raw string's end.
file(READ ${INPUT} text)
string(FIND "${text}" ")embedded\"" bad)
if(NOT bad EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the embedding's end marker")
endif()
file(WRITE ${OUTPUT}.new "#pragma once\n// Made from ${INPUT} at build time; do not edit.\ninline constexpr const char ${NAME}[] = R\"embedded(${text})embedded\";\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
