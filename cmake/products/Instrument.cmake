# The instrument family: "Vyk " + the catalog name.
