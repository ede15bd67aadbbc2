# The colour family: "Vyk " + the catalog name.
