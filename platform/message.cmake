# Message dispatch between handlers over Qt's event queue.
target_sources(amortiva_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Handler.h)
