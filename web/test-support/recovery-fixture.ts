// For tests: one account identity sealed under a recovery code by the
// independent side (node-crypto-side.ts), made once and kept here, since every
// seal and open costs 310,000 key-derivation rounds.

export const recoveryFixture = {
  kod: 'K7QM-4TXZ-PN2R-HW9C-EJ3V-8DAF',
  kimlik: {
    acik: 'MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEurVmP_G6T_XXb7hH--KXkKJUWKq_R5YOHn6EiDhdgnzvtytNk-kboEncXUiBkMf7i8LfDAN6kqv_SAGcundF3Q',
    ozel: 'MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgimN-ehbO91twJYs3ed30GtjsKpI03yPYPEWU5iZ3cVOhRANCAAS6tWY_8bpP9ddvuEf74peQolRYqr9Hlg4efoSIOF2CfO-3K02T6RugSdxdSIGQx_uLwt8MA3qSq_9IAZy6d0Xd',
  },
  paket:
    'v1.wGg4T4FI-BIp0bMlXr0zcA.gwGKAszeWIxWdO4z.mV_JT_8Us7iAhIysM0Diu-SGvt1Gh9NLzt8t7f0YJY2LribZE6jY7qDRYjvbOG6ZmIErziTzk9bmfSqVA76N8FE_ippkgGhPDeG8TAs2mqXcJbdP7Go2EdwLR5n-4Nh2bWuKdhxrnPZwZAwQPZYoGpW2rML-jbG_kLYCPQFXiCfNjVVNn-VlQz06Cxu7ip83PNsHIMWfde5QNg',
} as const;
