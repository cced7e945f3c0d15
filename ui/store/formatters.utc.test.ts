import { describeFormatters, useTimeZone } from './formatters.cases';

useTimeZone('UTC');
describeFormatters('UTC');
