# Makes the certificates of the TLS tests in FOLDER with the openssl command
# OPENSSL (run by ctest as the step "test_authority", on the build machine also
# for the Windows tests): the trusted authority "ca" with the server certificate
# "server" for 127.0.0.1, and a second authority with the certificate "stranger"
# for the same address, which nothing trusts. Fresh on every run, valid for two days.
# The keys are RSA: wine 8's certificate check refuses an ECDSA signature whose r or
# s comes out shorter than 32 bytes, which about one fresh certificate in a hundred
# has, and the Windows TLS tests then failed at random.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(WRITE ${FOLDER}/address.ext "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\n")

function(openssl)
  execute_process(COMMAND ${OPENSSL} ${ARGN} WORKING_DIRECTORY ${FOLDER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed:\n${output}")
  endif()
endfunction()

foreach(pair "ca;server" "stranger-ca;stranger")
  list(GET pair 0 authority)
  list(GET pair 1 leaf)
  openssl(req -x509 -newkey rsa:2048 -nodes -keyout ${authority}.key -out ${authority}.pem -days 2
          -subj /CN=Marovela-${authority}
          -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign)
  openssl(req -newkey rsa:2048 -nodes -keyout ${leaf}.key -out ${leaf}.csr -subj /CN=127.0.0.1)
  openssl(x509 -req -in ${leaf}.csr -CA ${authority}.pem -CAkey ${authority}.key -CAcreateserial
          -out ${leaf}.pem -days 2 -extfile address.ext)
endforeach()
