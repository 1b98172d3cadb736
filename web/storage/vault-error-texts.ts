// The page's own copy of the vault's error texts, keyed by code name. The page
// shows these and never the host's message; unknown codes read as "unknown".

export const vaultErrorCodes = [
  'not_initialized',
  'already_exists',
  'locked',
  'keys_corrupt',
  'keys_missing',
  'db_plaintext',
  'no_sqlcipher',
  'db_key_wrong',
  'db_missing',
  'db_too_new',
  'db',
  'device_key_failed',
  'unsupported_platform',
  'recovery_key_invalid',
  'recovery_key_wrong',
  'backup_corrupt',
  'backup_version',
  'backup_needs_recovery_key',
  'io',
  'payments_delete_forbidden',
  'invalid_input',
  'crypto',
  'payments_modify_forbidden',
  'in_use',
  'recovery_key_hidden',
  'path_not_allowed',
  'disk_full',
  'db_damaged',
  'vault_too_large',
  'backup_check_failed',
  'db_read_only',
  'no_access',
] as const;

export type VaultErrorCode = (typeof vaultErrorCodes)[number] | 'unknown';

const keyStoreWording = (isMac: boolean): string =>
  isMac ? "Mac'in Anahtar Zinciri" : 'Linux kullanıcı hesabı';

export function vaultErrorTexts(isMac: boolean): Readonly<Record<VaultErrorCode, string>> {
  return {
    not_initialized: 'Veri dosyası henüz kurulmamış.',
    already_exists: 'Bu bilgisayarda zaten bir Pelko veri dosyası var.',
    locked: 'Veri kilitli. Uygulamayı yeniden açın.',
    keys_corrupt:
      'Anahtar dosyası okunamadı. Verinize dokunulmadı; bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.',
    keys_missing:
      'Anahtar dosyası bulunamadı. Verinize dokunulmadı; bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.',
    db_plaintext: 'Veri dosyası şifreli değil; güvenlik için açılmadı. Destekle iletişime geçin.',
    no_sqlcipher: 'Şifreleme bileşeni eksik; güvenlik için veri açılmadı. Uygulamayı yeniden kurun.',
    db_key_wrong: 'Veri dosyası bu anahtarla açılmadı.',
    db_missing: 'Veri dosyası bulunamadı. Bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.',
    db_too_new: 'Veri dosyası daha yeni bir Pelko sürümüyle kaydedilmiş. Uygulamayı güncelleyin.',
    db: 'Veri dosyası okunurken ya da yazılırken hata oluştu.',
    device_key_failed: `Bu ${keyStoreWording(isMac)} anahtarı açamadı. Kurtarma anahtarıyla açabilirsiniz.`,
    unsupported_platform: 'Bu işletim sisteminde güvenli anahtar deposu henüz desteklenmiyor.',
    recovery_key_invalid: 'Kurtarma anahtarı 24 karakter olmalı ve yalnız harf ve rakam içermeli.',
    recovery_key_wrong: 'Kurtarma anahtarı bu veriyi açmıyor.',
    backup_corrupt: 'Yedek dosyası bozuk ya da bir Pelko yedeği değil.',
    backup_version: 'Bu yedek daha yeni bir Pelko sürümüyle alınmış. Uygulamayı güncelleyin.',
    backup_needs_recovery_key: 'Bu yedek başka bir hesaba ait; açmak için kurtarma anahtarı gerekir.',
    io: 'Dosya okunamadı ya da yazılamadı.',
    payments_delete_forbidden: 'Ödeme kayıtları silinemez; düzeltme için ters kayıt girin.',
    invalid_input: 'Kayıt biçimi geçersiz.',
    crypto: 'Şifreleme işlemi tamamlanamadı.',
    payments_modify_forbidden: 'Kaydedilmiş bir ödeme değiştirilemez; düzeltme için ters kayıt girin.',
    in_use: 'Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.',
    recovery_key_hidden:
      "Kurtarma anahtarı güvenlik için bir daha gösterilmez. Kaybettiyseniz Ayarlar'dan yenileyin.",
    path_not_allowed:
      'Bu konum kullanılamaz. Bilgisayarınızdaki bir klasörü ve .tmb uzantılı bir dosyayı seçin.',
    disk_full: 'Disk dolu. İşlem yapılmadı, verinize dokunulmadı; diskte yer açıp yeniden deneyin.',
    db_damaged: 'Veri dosyası hasar görmüş. Bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.',
    vault_too_large: 'Veri, bir yedeğin alabileceği en büyük boyuta ulaştı. Yeni kayıt eklemeden önce gerekmeyen kayıtları silin.',
    backup_check_failed: 'Yedek yazıldıktan sonra geri okunamadı; bu yüzden kaydedilmedi. Destekle iletişime geçin.',
    db_read_only: 'Veri dosyası salt okunur; değişiklikler kaydedilemez. Dosyanın yazma iznini açıp yeniden deneyin.',
    no_access: 'Pelko veri klasörüne ya da içindeki dosyalara erişemiyor. İzinleri düzeltip yeniden deneyin.',
    unknown: 'Beklenmeyen bir hata oluştu.',
  };
}
