// After opening with the recovery key, a restore or a wipe, the whole page
// loads again and reads the vault afresh.
export function reloadPage(): void {
  location.reload();
}
