# The instrument family: "Vyk " + the catalog name.
vyk_catalog_product(55 "Merrow")
vyk_catalog_product(56 "Quillet")
vyk_catalog_product(57 "Harmek")
vyk_catalog_product(58 "Sorbel")
vyk_catalog_product(59 "Teskin")
vyk_catalog_product(60 "Lorvath")
vyk_catalog_product(61 "Brannock")
vyk_catalog_product(62 "Pryndle")
