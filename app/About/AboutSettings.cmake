# SPDX-License-Identifier: GPL-3.0-or-later
# The About window's author and links: build settings with neutral defaults (see the README).
set(MERCAT_AUTHOR_NAME "Иван Иванов" CACHE STRING "Author's name in the About window")
set(MERCAT_AUTHOR_EMAIL "author@example.org" CACHE STRING "E-mail address shown in the About window")
set(MERCAT_MAIL_LINK "mailto:author@example.org" CACHE STRING "Target of the About window's e-mail link")
set(MERCAT_SITE_URL "https://www.example.org/" CACHE STRING "The game's web site")
set(MERCAT_PROFILE_URL "https://www.example.org/profile.html?id=1"
    CACHE STRING "The author's profile page on the game's web site")

# The links go to the system's mail program and web browser, never to a file or a program.
if(NOT MERCAT_MAIL_LINK MATCHES "^mailto:[^ ]+$")
    message(FATAL_ERROR "MERCAT_MAIL_LINK must be a mailto: link, not \"${MERCAT_MAIL_LINK}\"")
endif()
foreach(setting MERCAT_SITE_URL MERCAT_PROFILE_URL)
    if(NOT ${setting} MATCHES "^https?://[^ ]+$")
        message(FATAL_ERROR "${setting} must be an http:// or https:// address, not \"${${setting}}\"")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/AboutSettings.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/AboutSettings.h @ONLY)
