set(VEXALON_LAYERS "low high :")
