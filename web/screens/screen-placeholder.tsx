// The frame of a screen that is not built yet: its heading only.
export function ScreenPlaceholder({ title }: { title: string }) {
  return (
    <div class="screen">
      <div class="screen-head">
        <h1>{title}</h1>
      </div>
    </div>
  );
}
