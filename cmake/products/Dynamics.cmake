# The dynamics and EQ family: "Vyk " + the catalog name.
vyk_catalog_product(8 "Pellan De-Esser")
