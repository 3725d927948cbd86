# Writes the Pascal twin of layout.c: the same records and fields, in the
# same order, measured with SizeOf and field addresses.
#   cmake -DSOURCE=layout.c -DOUTPUT=layout.pas -P layout_pascal.cmake
file(READ ${SOURCE} text)
string(REGEX MATCHALL "(SIZE|FIELD)\\(QV_[A-Z_]+(, [a-z0-9_.]+)?\\)" items "${text}")
set(vars "")
set(lines "")
foreach(item IN LISTS items)
  if(item MATCHES "^SIZE\\(([A-Z_]+)\\)$")
    set(type ${CMAKE_MATCH_1})
    string(APPEND vars "  v_${type}: ${type};\n")
    string(APPEND lines "  Line('${type}', SizeOf(${type}));\n")
  elseif(item MATCHES "^FIELD\\(([A-Z_]+), ([a-z0-9_.]+)\\)$")
    set(type ${CMAKE_MATCH_1})
    set(field ${CMAKE_MATCH_2})
    string(APPEND lines "  Line('${type}.${field}', PtrUInt(@v_${type}.${field}) - PtrUInt(@v_${type}));\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "program layout;
{\$mode objfpc}
uses quorvan;
var
${vars}
procedure Line(const name: string; n: PtrUInt);
begin
  WriteLn(name, ' ', n);
end;

begin
${lines}end.
")
