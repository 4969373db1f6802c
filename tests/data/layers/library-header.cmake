set(VEXALON_LAYERS "low :" "high : low")
set(VEXALON_LIBRARY_HEADERS "SDL : high")
