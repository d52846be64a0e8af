# The message container with its flattened form, and message dispatch between handlers.
target_sources(amortiva_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Message.h
    ${CMAKE_CURRENT_LIST_DIR}/Handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Handler.h)
