import { ownerColors } from '../../state/profiles';

/** The profile colours as round buttons; the chosen one is pressed. */
export function ColorChoices({ chosen, onChoose }: { chosen: string; onChoose: (color: string) => void }) {
  return (
    <div class="sahip-colors">
      {ownerColors.map((color) => (
        <button
          key={color}
          type="button"
          aria-label="Renk"
          aria-pressed={color === chosen}
          style={{ background: color }}
          onClick={() => onChoose(color)}
        />
      ))}
    </div>
  );
}
