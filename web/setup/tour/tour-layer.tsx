import { useAppNavigation } from '../../state/app-context';
import { ProductTour } from './product-tour';

/** The layer "tur": the product tour while it is the open layer. */
export function TourLayer() {
  const { katman } = useAppNavigation();
  return katman?.type === 'tur' ? <ProductTour /> : null;
}
