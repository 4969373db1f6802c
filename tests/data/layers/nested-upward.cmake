set(VEXALON_LAYERS "low high :" "low/deep : low")
