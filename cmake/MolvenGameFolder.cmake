# molven_game_folder(TARGET SOURCE_DIR OUTPUT_DIR [DATABASE JSON] [MAPTREE JSON] [MAPS JSON...]):
# builds a game folder from its sources: the generated art, music and sounds, one MS-ADPCM sound
# (sox), one MP3 (lame), the source folder's MOLVEN.ini, and the database MOLVEN.qdb, the map tree
# MOLVEN.qmt and the maps (MapNNNN.json becomes MapNNNN.qmu) built from their JSON by molven-data.
# Every step is deterministic, so two builds give the same bytes.
find_program(SOX_PROGRAM sox REQUIRED)
find_program(LAME_PROGRAM lame REQUIRED)

function(molven_game_folder target source_dir out_dir)
  cmake_parse_arguments(GAME "" "DATABASE;MAPTREE" "MAPS" ${ARGN})
  set(data_commands)
  set(data_depends molven-data)
  if(GAME_DATABASE)
    list(APPEND data_commands COMMAND molven-data build ${GAME_DATABASE} ${out_dir}/MOLVEN.qdb)
    list(APPEND data_depends ${GAME_DATABASE})
  endif()
  if(GAME_MAPTREE)
    list(APPEND data_commands COMMAND molven-data build ${GAME_MAPTREE} ${out_dir}/MOLVEN.qmt)
    list(APPEND data_depends ${GAME_MAPTREE})
  endif()
  foreach(map ${GAME_MAPS})
    get_filename_component(map_name ${map} NAME_WE)
    list(APPEND data_commands COMMAND molven-data build ${map} ${out_dir}/${map_name}.qmu)
    list(APPEND data_depends ${map})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  set(tune ${CMAKE_CURRENT_BINARY_DIR}/${target}-InnTune.wav)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND molven-assets game ${out_dir}
    # -D -R: no dither and a fixed random seed, so the encoding is the same every time.
    COMMAND ${SOX_PROGRAM} -D -R ${out_dir}/Sound/Heal.wav -e ms-adpcm ${out_dir}/Sound/Heal.adpcm.wav
    COMMAND ${CMAKE_COMMAND} -E rename ${out_dir}/Sound/Heal.adpcm.wav ${out_dir}/Sound/Heal.wav
    COMMAND molven-assets inn-tune ${tune}
    COMMAND ${LAME_PROGRAM} --quiet -b 64 ${tune} ${out_dir}/Music/InnTune.mp3
    COMMAND ${CMAKE_COMMAND} -E copy ${source_dir}/MOLVEN.ini ${out_dir}/MOLVEN.ini
    ${data_commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS molven-assets ${source_dir}/MOLVEN.ini ${data_depends}
    COMMENT "Building the game folder ${out_dir}")
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

# molven_database_json(SOURCE OUT): the database source with its shorthands (stat curves, tileset
# tables, battle command lists) expanded by molven-maps into the JSON that molven-data builds.
function(molven_database_json source out)
  add_custom_command(
    OUTPUT ${out}
    COMMAND molven-maps database ${source} ${out}
    DEPENDS molven-maps ${source}
    COMMENT "Expanding ${source}")
endfunction()

# molven_map_json(SOURCE OUT): a map source (tile grids, legend, events) into map JSON.
function(molven_map_json source out)
  add_custom_command(
    OUTPUT ${out}
    COMMAND molven-maps map ${source} ${out}
    DEPENDS molven-maps ${source}
    COMMENT "Converting the map ${source}")
endfunction()
