// A row of equal options of which one is chosen, announced as a radio group.
// Only the chosen option is a Tab stop; the arrow keys move the choice along
// the row, as a group of radio buttons does.

export interface SegmentOption<T extends string> {
  value: T;
  title: string;
}

export interface SegmentedProps<T extends string> {
  label: string;
  options: readonly SegmentOption<T>[];
  value: T;
  onChange(value: T): void;
  /** Classes beside "ek-seg". */
  class?: string;
}

const STEP: Readonly<Record<string, number>> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

export function Segmented<T extends string>({ label, options, value, onChange, class: extra }: SegmentedProps<T>) {
  const chosen = Math.max(
    0,
    options.findIndex((option) => option.value === value),
  );
  const onKeyDown = (event: KeyboardEvent) => {
    let next: number;
    if (Object.hasOwn(STEP, event.key)) next = (chosen + STEP[event.key]! + options.length) % options.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = options.length - 1;
    else return;
    event.preventDefault();
    onChange(options[next]!.value);
    const group = event.currentTarget as HTMLElement;
    // The option buttons are redrawn in place; move the focus with the choice.
    queueMicrotask(() => group.querySelectorAll<HTMLElement>('[role="radio"]')[next]?.focus());
  };
  return (
    <div class={extra ? `ek-seg ${extra}` : 'ek-seg'} role="radiogroup" aria-label={label} onKeyDown={onKeyDown}>
      {options.map((option, k) => {
        const on = k === chosen && option.value === value;
        return (
          <button
            type="button"
            key={option.value}
            role="radio"
            aria-checked={on ? 'true' : 'false'}
            tabIndex={k === chosen ? 0 : -1}
            class={on ? 'ek-seg-opt on' : 'ek-seg-opt'}
            onClick={() => onChange(option.value)}
          >
            {option.title}
          </button>
        );
      })}
    </div>
  );
}
