# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Turns Unicode CLDR's Japanese annotations (annotations/ja.xml of Debian's unicode-cldr-core) into
# the emoji table the normaliser reads: one emoji a line, then its Japanese short name (the "tts"
# annotation), spaces and colons in the name made pauses.
#   cmake -DINPUT=<ja.xml> -DOUTPUT=<emoji.txt> -P EmojiTable.cmake
file(STRINGS "${INPUT}" lines REGEX "type=\"tts\"" ENCODING UTF-8)
set(out "# Emoji and their Japanese short names, made from ${INPUT} at build time.\n")
foreach(line IN LISTS lines)
    if(line MATCHES "cp=\"([^\"]+)\" type=\"tts\">([^<]+)</annotation>")
        set(emoji "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # (Byte-wise regular expressions would cut multi-byte characters: plain replacements only.)
        string(REPLACE "：" " " name "${name}")
        string(REPLACE ":" " " name "${name}")
        string(STRIP "${name}" name)
        string(REGEX REPLACE " +" "、" name "${name}")
        # Emoji only, by the UTF-8 of their first character: U+1F000 and up, the symbols and
        # dingbats (U+2600-27BF), the technical symbols (U+2300-23FF, ⌚ ⏰) and ⭐ ⭕. Punctuation,
        # arrows and letters the annotations also name are left to the normaliser's own rules.
        # Stars, card suits and notes (★☆♪♡, U+2605-2606 and U+2660-266F) decorate Japanese text and
        # stay silent.
        string(HEX "${emoji}" hex)
        if(hex MATCHES "^e29(885|886|9a)")
            continue()
        endif()
        if(hex MATCHES "^f09f" OR hex MATCHES "^e2(98|99|9a|9b|9c|9d|9e|8c|8d|8e|8f)" OR hex MATCHES "^e2ad(90|95)")
            string(APPEND out "${emoji}\t${name}\n")
        endif()
    endif()
endforeach()
file(WRITE "${OUTPUT}.tmp" "${out}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
