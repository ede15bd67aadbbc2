# The time family: "Vyk " + the catalog name.
