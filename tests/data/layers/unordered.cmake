set(VEXALON_LAYERS "low : high" "high : low")
