# The real game server for a test program (servidorreal.h): the build's own zumbar-servidor, or,
# cross-built and run under an emulator, the build machine's, which its helper
# zumbar-hospedeiro starts and kills on the tests' request (wine runs no Linux program).
set(ZUMBAR_SERVIDOR_LINUX "" CACHE FILEPATH
    "The build machine's zumbar-servidor, for the cross-built client's tests")
set(ZUMBAR_HOSPEDEIRO_LINUX "" CACHE FILEPATH
    "The build machine's zumbar-hospedeiro, which starts that server for the cross-built tests")
set(ZUMBAR_SERVIDOR_REAL FALSE)
if(TARGET zumbar-servidor)
  set(ZUMBAR_SERVIDOR_REAL TRUE)
elseif(CMAKE_CROSSCOMPILING_EMULATOR AND ZUMBAR_SERVIDOR_LINUX AND ZUMBAR_HOSPEDEIRO_LINUX)
  set(ZUMBAR_SERVIDOR_REAL TRUE)
endif()
get_property(_hospedeiro_feito GLOBAL PROPERTY ZUMBAR_HOSPEDEIRO_FEITO)
if(ZUMBAR_SERVIDOR_REAL AND NOT TARGET zumbar-servidor AND NOT _hospedeiro_feito)
  set_property(GLOBAL PROPERTY ZUMBAR_HOSPEDEIRO_FEITO TRUE)
  # Up for the whole suite, at most half an hour; its address and key go to a file.
  set(_hospedeiro ${CMAKE_BINARY_DIR}/hospedeiro)
  set(_sh ${CMAKE_CURRENT_LIST_DIR}/hospedeiro.sh)
  add_test(NAME rede.HospedeiroDoLinux.Sobe
           COMMAND ${_sh} sobe ${ZUMBAR_HOSPEDEIRO_LINUX} ${ZUMBAR_SERVIDOR_LINUX} ${_hospedeiro})
  add_test(NAME rede.HospedeiroDoLinux.Desce
           COMMAND ${_sh} desce ${ZUMBAR_HOSPEDEIRO_LINUX} ${ZUMBAR_SERVIDOR_LINUX} ${_hospedeiro})
  set_tests_properties(rede.HospedeiroDoLinux.Sobe PROPERTIES FIXTURES_SETUP hospedeiro)
  set_tests_properties(rede.HospedeiroDoLinux.Desce PROPERTIES FIXTURES_CLEANUP hospedeiro)
endif()
set(_servidorreal_dir ${CMAKE_CURRENT_LIST_DIR})

# zumbar_servidor_real(TARGET VAR): TARGET gets teste::servidor; VAR the test properties its
# tests need (the helper's fixture under an emulator), for zumbar_test.
function(zumbar_servidor_real alvo var)
  target_sources(${alvo} PRIVATE ${_servidorreal_dir}/servidorreal.h
                 ${_servidorreal_dir}/servidorreal.cpp)
  target_link_libraries(${alvo} PRIVATE Qt6::Network)
  if(TARGET zumbar-servidor)
    target_compile_definitions(${alvo} PRIVATE ZUMBAR_SERVIDOR="$<TARGET_FILE:zumbar-servidor>")
    add_dependencies(${alvo} zumbar-servidor)
    set(${var} "" PARENT_SCOPE)
  else()
    zumbar_caminho(_endereco ${CMAKE_BINARY_DIR}/hospedeiro/endereco)
    target_compile_definitions(${alvo} PRIVATE ZUMBAR_HOSPEDEIRO="${_endereco}")
    set(${var} FIXTURES_REQUIRED hospedeiro PARENT_SCOPE)
  endif()
endfunction()
