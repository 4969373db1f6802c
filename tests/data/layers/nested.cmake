set(VEXALON_LAYERS "low/deep :" "low high : low/deep")
