import './styles.css';
import { startFrontEnd } from './frame/startFrontEnd';

startFrontEnd();
