// The one open overlay of the window. Opening a layer replaces the open one;
// a layer that should come back when the new one closes is carried as `geri`.

export type Layer =
  | { type: 'detail'; ref: string; geri?: Layer }
  | { type: 'add'; geri?: Layer }
  | { type: 'add-form'; kind: string; geri?: Layer }
  | { type: 'edit'; ref: string; kind: string; geri?: Layer }
  | { type: 'edit-card'; ref: string; geri?: Layer }
  | { type: 'pay'; item_ref: string; geri?: Layer }
  | { type: 'statement'; ref: string; geri?: Layer }
  | { type: 'hizli'; mod: 'odeme' | 'ekstre'; geri?: Layer }
  | { type: 'import'; geri?: Layer }
  | { type: 'settings'; sayfa?: string; geri?: Layer }
  | { type: 'paylasim'; geri?: Layer }
  | { type: 'sihirbaz'; geri?: Layer }
  | { type: 'tur'; geri?: Layer };
